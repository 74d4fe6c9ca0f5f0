local s = ("a"):rep(40) return s:find(("a?"):rep(40) .. ("a"):rep(40)), s:gsub("(a?)%1", "%1")
