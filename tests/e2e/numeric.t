=== arithmetic built-ins
--- args
'BEGIN { printf "%s %s %s %s %s %.5f %s %s %.5f\n", int(-3.7), int(3.7), int("12.9x"), sqrt(16), exp(0), atan2(0, -1), sin(0), cos(0), log(10) }'
--- stdout
-3 3 12 4 1 3.14159 0 1 2.30259

=== negative arguments of sqrt and log warn and still compute
--- args
'BEGIN { print sqrt(-4), log(-1), int(-2.5), log(0) }'
--- stdout
-nan -nan -2 -inf
--- stderr
tesk: cmd. line:1: warning: sqrt: called with negative argument -4
tesk: cmd. line:1: warning: log: received negative argument -1

=== exp out of range warns with its argument
--- args
'BEGIN { print exp(1000), exp(-1000) }'
--- stdout
inf 0
--- stderr
tesk: cmd. line:1: warning: exp: argument 1000 is out of range
tesk: cmd. line:1: warning: exp: argument -1000 is out of range

=== lint warns about non-numeric arguments before forcing them
--- args
--lint=invalid 'BEGIN { x = 4; print int("3x"), sqrt(x), exp("0"), atan2("a", 1), atan2(1, "b"), sin(""), srand("x") }'
--- stdout
3 2 1 0 1.5708 0 1
--- stderr
tesk: cmd. line:1: warning: int: received non-numeric argument
tesk: cmd. line:1: warning: exp: received non-numeric argument
tesk: cmd. line:1: warning: atan2: received non-numeric first argument
tesk: cmd. line:1: warning: atan2: received non-numeric second argument
tesk: cmd. line:1: warning: sin: received non-numeric argument
tesk: cmd. line:1: warning: srand: received non-numeric argument

=== an array where a number is needed is fatal
--- args
'BEGIN { a[1]; print atan2(a, 1) }'
--- stderr
tesk: cmd. line:1: fatal: attempt to use array `a' in a scalar context
--- status
2

=== bit functions on 32-bit unsigned values
--- args
'BEGIN { print lshift(1, 35), rshift(4294967295, 28), and(12, 10), or(12, 10), xor(12, 10), xor(1, 2, 4), and(7, 14, 12), or(1, 2, 4, 8), compl(0), lshift(3, 31), rshift(1, 1) }'
--- stdout
8 15 8 14 6 7 4 15 4294967295 2147483648 0

=== bit functions with negative and fractional arguments
--- args
'BEGIN { print lshift(-1, 1), rshift(-1, 28), and(-1, 255), or(-2, 1), xor(-1, 1), compl(-1), compl(1.9), lshift(2.7, 1.9), rshift(8, -1), and(2^32 + 5, 7), compl(2^40) }'
--- stdout
4294967294 15 255 4294967295 4294967294 0 4294967294 4 0 5 4294967295

=== lint warnings of the bit functions
--- args
--lint=invalid 'BEGIN { print lshift(1, 35), rshift(-1, 0.5), and(1, "x"), or(-1, 2), xor(3, 1, -2), compl(-1.5), compl("7"), lshift("1", 1) }'
--- stdout
8 4294967295 0 4294967295 4294967292 0 4294967288 2
--- stderr
tesk: cmd. line:1: warning: `lshift' is a tesk extension
tesk: cmd. line:1: warning: `rshift' is a tesk extension
tesk: cmd. line:1: warning: `and' is a tesk extension
tesk: cmd. line:1: warning: `or' is a tesk extension
tesk: cmd. line:1: warning: `xor' is a tesk extension
tesk: cmd. line:1: warning: `compl' is a tesk extension
tesk: cmd. line:1: warning: lshift(1.000000, 35.000000): too large shift value will give strange results
tesk: cmd. line:1: warning: rshift(-1.000000, 0.500000): negative values will give strange results
tesk: cmd. line:1: warning: rshift(-1.000000, 0.500000): fractional values will be truncated
tesk: cmd. line:1: warning: and: argument 2 is non-numeric
tesk: cmd. line:1: warning: or: argument 1 negative value -1 will give strange results
tesk: cmd. line:1: warning: xor: argument 3 negative value -2 will give strange results
tesk: cmd. line:1: warning: compl(-1.500000): negative value will give strange results
tesk: cmd. line:1: warning: compl(-1.500000): fractional value will be truncated
tesk: cmd. line:1: warning: compl: received non-numeric argument
tesk: cmd. line:1: warning: lshift: received non-numeric first argument

=== and, or and xor need two arguments
--- args
'BEGIN { print or(1) }'
--- stderr
tesk: cmd. line:1: fatal: or: called with less than two arguments
--- status
2

=== strtonum reads hexadecimal, octal and decimal text
--- args
'{ print strtonum($0) }'
--- stdin
0x1A
0X1f
017
018
0x
0x1g
1e3
-017
 12
abc
--- stdout
26
31
15
18
0
1
1000
-17
12
0

=== strtonum of numbers and of constants
--- args
'BEGIN { print strtonum(12.5), strtonum("0x1A"), strtonum("017") + 1, strtonum("1e3"), strtonum(017) }'
--- stdout
12.5 26 16 1000 15

=== non-decimal data reads an octal-looking field up to its period
--- args
--non-decimal-data -F. '{ print $1 + 0, $0 + 0 }'
--- stdin
09.5
--- stdout
9 9.5

=== rand without srand always gives the same sequence, which srand(1) restarts
--- args
'BEGIN { for (i = 0; i < 5; i++) printf "%.10f ", rand(); print ""; srand(1); for (i = 0; i < 5; i++) printf "%.10f ", rand(); print "" }'
--- stdout
0.2377875122 0.2910657359 0.8458138536 0.1522082920 0.5855373450 
0.2377875122 0.2910657359 0.8458138536 0.1522082920 0.5855373450 

=== fixed seeds give fixed sequences
--- args
'BEGIN { srand(42); for (i = 0; i < 5; i++) printf "%.10f ", rand(); print ""; srand(-7); for (i = 0; i < 5; i++) printf "%.10f ", rand(); print ""; srand(2.9); for (i = 0; i < 5; i++) printf "%.10f ", rand(); print "" }'
--- stdout
0.2200831162 0.4630972452 0.0469353833 0.0822413578 0.8402878907 
0.4703021247 0.4440388737 0.9331428040 0.6749608199 0.0599286664 
0.6101982517 0.6613427571 0.8723957901 0.0562473368 0.3409724498 

=== srand answers the previous seed
--- args
'BEGIN { print srand(); t = srand(5); print (t > 1000000000), srand(7), srand(2.9), srand(-1), srand() }'
--- stdout
1
1 5 7 2 -1

=== rand stays in [0, 1)
--- args
'BEGIN { srand(3); for (i = 0; i < 20000; i++) { r = rand(); if (r < 0 || r >= 1) bad++; s += r } print bad + 0, (s / 20000 > 0.45 && s / 20000 < 0.55) }'
--- stdout
0 1

