=== a precision too large for a floating conversion is fatal at once
--- args
'BEGIN { printf "a"; printf "%.*f\n", 2^31 - 1, 1 }'
--- stdout -n
a
--- stderr
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== a width beyond 32 bits from an argument is fatal
--- args
'BEGIN { printf "%*d", 2^31, 1 }'
--- stderr
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== a negative width beyond 32 bits is fatal
--- args
'BEGIN { x = sprintf("%*d", -2^31, 1) }'
--- stderr
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== a width written in the format beyond 32 bits is fatal
--- args
'BEGIN { printf "%99999999999d", 1 }'
--- stderr
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== a precision written in the format beyond 32 bits is fatal
--- args
'BEGIN { printf "%.99999999999f", 1 }'
--- stderr
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== a width or precision that is not a number is fatal
--- args
'BEGIN { nan = -log(-1); printf "%.*s", nan, "x" }'
--- stderr
tesk: cmd. line:1: warning: log: received negative argument -1
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== an infinite width is fatal
--- args
'BEGIN { printf "%*s", -log(0), "x" }'
--- stderr
tesk: cmd. line:1: fatal: field width or precision is out of range
--- status
2

=== a negative precision of any size is no precision
--- args
'BEGIN { printf "%.*d|%.*s|%.*f\n", -2^40, 7, -1e300, "abc", log(0), 0.5 }'
--- stdout
7|abc|0.500000

=== large widths and precisions that can be honoured give the whole text
--- args
'BEGIN { print length(sprintf("%.*d", 100000, 1)), length(sprintf("%*s", 100000, "x")), length(sprintf("%-*d", 70000, -1)), length(sprintf("%.5000f", 1)), length(sprintf("%0100000.2e", 1)) }'
--- stdout
100000 100000 70000 5002 100000

=== %c of a code that is not a number, infinite or beyond 32 bits
--- args
'BEGIN { nan = -log(-1); printf "%s %s %s %s|%c|%c\n", length(sprintf("%c", nan)), length(sprintf("%c", -log(0))), length(sprintf("%c", 2^53)), sprintf("%c", 256 + 65), 2^32 + 66, -2^32 + 67 }'
--- stdout
1 1 1 A|B|C
--- stderr
tesk: cmd. line:1: warning: log: received negative argument -1

=== %c of such codes in a UTF-8 locale
--- env
LC_ALL=C.UTF-8
--- args
'BEGIN { printf "%c|%c|%c\n", 2^32 + 0xe9, -2^32 + 0x20ac, 2^52 + 65 }'
--- stdout
é|€|A

=== substr with starts and lengths that are not numbers, infinite or huge
--- args
'BEGIN { nan = -log(-1); inf = -log(0); print substr("hello", nan) "|" substr("hello", 2, nan) "|" substr("hello", inf) "|" substr("hello", -inf, inf) "|" substr("hello", 2^53, 1) "|" substr("hello", 2, 2^53) "|" substr("hello", -2^63, 3) }'
--- stdout
hello|||hello||ello|hel
--- stderr
tesk: cmd. line:1: warning: log: received negative argument -1
