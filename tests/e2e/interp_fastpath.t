=== remainder of integers keeps the sign of the dividend
--- args
'BEGIN { print 7 % 3, -7 % 3, 7 % -3, -7 % -3, -6 % 3, 2^53 % 7, (0.5 % 0.2 > 0.09), 1e300 % 7 }'
--- stdout
1 -1 1 -1 0 4 1 1

=== compound remainder and increments fold with their pop
--- args
'BEGIN { x = -9; x %= 4; y = 5; y++; y--; ++y; z = y++ + y; print x, y, z }'
--- stdout
-1 7 13

=== a shared number is not changed in place
--- args
'BEGIN { a = 5; b = a; b += 1; c = a * 2 % 7; print a, b, c }'
--- stdout
5 6 3

=== comparisons of numbers, strings and NaN
--- args
'BEGIN { x = 1e308 * 10; n = x - x; print (1 < 2), (2 < 1), ("10" < "9"), (10 < 9), (n < 1), (1 < n), (n == n), ("a" < 1) }'
--- stdout
1 0 1 0 0 1 1 0

=== a comparison feeding a jump and one kept as a value
--- args
'BEGIN { for (i = 0; i < 3; i++) if (i >= 1) s = s i; v = (i != 3); print s, v, i }'
--- stdout
12 0 3

=== a string that looks numeric compares as a number from input
--- args
'{ if ($1 < $2) print "lt"; else print "ge" }'
--- stdin
10 9
9 10
--- stdout
ge
lt

=== many calls reuse their frames
--- args
'function f(x, y,   z) { z = x + y; return z } function g(a, b, c, d, e) { return a + e } BEGIN { for (i = 0; i < 20000; i++) s = f(s, 1) + g(0, 1, 2, 3, 0) - 0; print s }'
--- stdout
20000

=== a return from inside a for-in loop
--- args
'function first(arr,   k) { for (k in arr) return k; return "none" } BEGIN { a["x"]; for (i = 0; i < 3; i++) r = r first(a) first(b); print r }'
--- stdout
xnonexnonexnone

