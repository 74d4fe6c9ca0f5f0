require("1!2.3") print(loadstring) return require()
