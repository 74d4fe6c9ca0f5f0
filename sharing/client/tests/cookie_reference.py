# Reads the Set-Cookie texts of CookieManagerTest.ParsesLikePython with http.cookies and
# prints what it finds; the test holds these results (differences listed there).
from http.cookies import SimpleCookie
cases = [
 "sid=abc123; Path=/a; Domain=.example.com",
 "  lang = en-GB ;  path = /shop ; VERSION=1",
 "token=x=y; Max-Age=0",
 "theme=dark; Max-Age=3600; Expires=Wed, 09 Jun 2021 10:18:14 GMT",
 "k=; Domain=ab",
]
for c in cases:
    s = SimpleCookie(); s.load(c)
    for k, m in s.items():
        print(repr(c), "->", repr(k), repr(m.value), "domain", repr(m["domain"]), "path", repr(m["path"]), "max-age", repr(m["max-age"]), "version", repr(m["version"]))
