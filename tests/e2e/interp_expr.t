=== arithmetic operators and precedence
--- args
'BEGIN { print 1 + 2 * 3, (1 + 2) * 3, 7 % 3, -7 % 3, 2 ^ 10, 2 ** 3 ** 2, 2 ^ -2, -2 ^ 2, 1 / 4 }'
--- stdout
7 9 1 -1 1024 512 0.25 -4 0.25

=== unary operators and conversion of strings
--- args
'BEGIN { x = "3x"; print -x, +x, !x, !"", !0, - -4, x + 0 }'
--- stdout
-3 3 0 1 1 4 3

=== increments, decrements and compound assignment
--- args
'BEGIN { x = 5; y = x++; z = ++x; print x, y, z; x -= 2; x *= 3; x /= 2; x %= 4; x ^= 3; print x; print u++, u, --v, v-- }'
--- stdout
7 5 7
42.875
0 1 -1 -1

=== increments of elements and fields
--- args
'BEGIN { a["k"]++; a["k"] += 2; $3 = 4; $3++; print a["k"], $3, NF }'
--- stdout
3 5 3

=== concatenation and append
--- args
'BEGIN { s = "a"; for (i = 0; i < 5; i++) s = s i; t = s; s = s "z"; print s, t, 1 2, 1 " " (-1) }'
--- stdout
a01234z a01234 12 1 -1

=== append keeps separate copies apart
--- args
'BEGIN { a = "x"; b = a; a = a "y"; b = b "z"; a = a a; print a, b }'
--- stdout
xyxy xz

=== number to string conversion with CONVFMT and OFMT
--- args
'BEGIN { x = 3.14159265; y = x ""; print x, y; CONVFMT = "%.2f"; z = x ""; print z; OFMT = "%.3f"; print x, 17, 1e6, 2147483648 }'
--- stdout
3.14159 3.14159
3.14
3.142 17 1000000 2147483648

=== string and number comparison rules
--- args
'BEGIN { print ("10" < "9"), (10 < 9), ("abc" < "abd"), ("a" < "ab"), ("" < "a"), (2 == 2.0), ("2" == 2), ("2.0" == 2), (x == 0), (x == "") }'
--- stdout
1 0 1 1 1 1 1 0 1 1

=== input that looks numeric compares as numbers
--- args
'{ print ($1 < $2), ($1 == $3), ($1 < "9") }'
--- stdin
10 9 1e1
--- stdout
0 1 1

=== a missing field is the empty string, not 0
--- args
'BEGIN { print ($5 == 0), ($5 == ""), ($5 < 1) } { print ($5 == 0), ($5 == ""), ($2 == 0) }'
--- stdin
one
--- stdout
0 1 1
0 1 0

=== logical operators short-circuit and give 0 or 1
--- args
'BEGIN { x = 0; print (1 && 2), (1 && 0), (0 || "a"), ("" || 0), (0 && x++), (1 || x++), x; print !(1 && (0 || 3)) }'
--- stdout
1 0 1 0 0 1 0
0

=== conditional expression
--- args
'BEGIN { for (i = 1; i <= 3; i++) print (i % 2 ? "odd" : "even"), (i > 2 ? i > 2 ? "big" : "no" : "small") }'
--- stdout
odd small
even small
odd big

=== in operator does not create elements
--- args
'BEGIN { a[1, 2] = 3; print ((1, 2) in a), ((2, 1) in a), (3 in a); n = 0; for (k in a) n++; print n; if (a[5] == "") print (5 in a) }'
--- stdout
1 0 0
1
1

=== regular expression matching
--- args
'BEGIN { s = "hello world"; r = "o w"; print (s ~ /wor/), (s !~ /^w/), (s ~ r), (s ~ "^h.*d$"); $0 = "abc"; print /b/, !/z/ }'
--- stdout
1 1 1 1
1 1

=== division by zero is fatal
--- args
'BEGIN { x = 0; print 1 / x }'
--- stderr
tesk: cmd. line:1: fatal: division by zero attempted
--- status
2

=== remainder by zero is fatal
--- args
'BEGIN { x = 0; print 1 % x }'
--- stderr
tesk: cmd. line:1: fatal: division by zero attempted in `%'
--- status
2

=== compound division by zero is fatal
--- args
'BEGIN { x = 4; x /= 0 }'
--- stderr
tesk: cmd. line:1: fatal: division by zero attempted in `/='
--- status
2

=== compound remainder by zero is fatal
--- args
'BEGIN { x = 4; x %= 0 }'
--- stderr
tesk: cmd. line:1: fatal: division by zero attempted in `%='
--- status
2

=== an array in a scalar context is fatal
--- args
'BEGIN { a[1] = 1; print a + 1 }'
--- stderr
tesk: cmd. line:1: fatal: attempt to use array `a' in a scalar context
--- status
2

=== a negative field number is fatal
--- args
'BEGIN { i = -1; print $i }'
--- stderr
tesk: cmd. line:1: fatal: attempt to access field -1
--- status
2

=== a NaN compares above every number and equal to a NaN, on the fast path and through values
--- args
'BEGIN { n = -log(-1); s = n ""; print (n == n), (n > 1e308), (1 < n), (n < n), (n != 5), (n "" == s), (n > -n) }'
--- stdout
1 1 1 0 1 1 0
--- stderr
tesk: cmd. line:1: warning: log: received negative argument -1
