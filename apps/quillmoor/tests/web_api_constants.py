#!/usr/bin/python3
# The constants of the web API service (web_api_service.py: its account, session key, token and
# sample loot), read from its file without starting it. Each top-level "NAME = expression" is
# worked out in order, with the names before it and no built-ins; other lines are skipped.
#   web_api_constants.py NAME   ->   the constant, printed
import ast
import os
import sys

SERVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'web_api_service.py')


def constants():
    known = {}
    for node in ast.parse(open(SERVICE).read()).body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            try:
                known[node.targets[0].id] = eval(compile(ast.Expression(node.value), 'constant', 'eval'),
                                                 {'__builtins__': {}}, dict(known))
            except Exception:
                pass
    return known


def constant(name):
    known = constants()
    if name not in known:
        raise SystemExit('no constant %s in web_api_service.py' % name)
    return known[name]


if __name__ == '__main__':
    if len(sys.argv) != 2:
        raise SystemExit('usage: web_api_constants.py NAME')
    print(constant(sys.argv[1]))
