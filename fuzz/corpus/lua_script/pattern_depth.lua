return string.find(("a"):rep(2e5), ("a?"):rep(2e5) .. "b")
