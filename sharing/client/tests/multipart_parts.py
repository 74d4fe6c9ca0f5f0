# Parses a multipart body back into its parts with Python's email package, the reference for
# the form-data and related bodies: argv[1] the body file, argv[2] its Content-Type. Prints one
# line a part, tab-separated: content type, form-data name, file name, transfer encoding, the
# payload in hexadecimal ("-" for a missing value); then "defects N".
import sys
from email import policy
from email.parser import BytesParser

body = open(sys.argv[1], "rb").read()
message = BytesParser(policy=policy.HTTP).parsebytes(
    b"Content-Type: " + sys.argv[2].encode() + b"\r\n\r\n" + body)
defects = len(message.defects)
for part in message.iter_parts():
    defects += len(part.defects)
    disposition = part.get("Content-Disposition")
    name = part.get_param("name", header="content-disposition") if disposition else None
    filename = part.get_param("filename", header="content-disposition") if disposition else None
    cte = part.get("Content-Transfer-Encoding")
    raw = part.get_payload(decode=True) or b""
    print("\t".join([part.get_content_type(), name or "-", filename or "-", cte or "-", raw.hex() or "-"]))
print("defects", defects)
