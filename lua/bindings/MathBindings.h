#pragma once
// "math" in a simulator's state: one entry, "random", that replaces the math library's with the
// simulator's own generator. random() is a float in [0, 1); random(n) an integer in [1, n]
// (1 when n < 1); random(m, n) an integer in [m, n - 1] (m when n <= m); more arguments raise
// "wrong number of arguments".

// Enters the table in the simulator's registration list.
void AddMathNamespace();
