=== a format used again with other arguments
--- args
'{ printf "%-4s|%5.1f|%3d|%c%%\n", $1, $2, $3, $1 }'
--- stdin
ab 1.25 7
c -2 -3.9
longer 1e3 12
--- stdout
ab  |  1.2|  7|a%
c   | -2.0| -3|c%
longer|1000.0| 12|l%

=== a format made anew for each record
--- args
'{ fmt = "%" NR "d|%s\n"; printf fmt, NR * 7, fmt == "%1d|%s\n" }'
--- stdin
a
b
c
--- stdout
7|1
14|0
 21|0

=== the same format text short of arguments on a later call ends the run there
--- args
'BEGIN { f = "%d-%d\n"; printf f, 1, 2; printf f, 3, 4; printf f, 5 }'
--- stdout
1-2
3-4
--- stderr
tesk: cmd. line:1: fatal: not enough arguments to satisfy format string
	`%d-%d
'
	    ^ ran out for this one
--- status
2

=== lint turned on during the run still reports a format seen before
--- args
'BEGIN { for (i = 0; i < 3; i++) printf "%d\n", i, 5; LINT = 1; printf "%d\n", 9, 5 }'
--- stdout
0
1
2
9
--- stderr
tesk: cmd. line:1: warning: too many arguments supplied for format string

=== invalid specifications and percent signs in a format used again
--- args
'BEGIN { for (i = 1; i <= 2; i++) printf "%z%d|%5%|%-%|%" "\n", i }'
--- stdout
%z1|%|%|%
%z2|%|%|%

=== a width or precision from an argument varies from call to call
--- args
'BEGIN { for (i = 1; i <= 3; i++) printf "%*d|%.*f|%-*s|\n", i, i, i, 1 / 3, i + 1, "x" }'
--- stdout
1|0.3|x |
 2|0.33|x  |
  3|0.333|x   |

=== number to text through CONVFMT and OFMT while they change
--- args
'BEGIN { x = 3.14159; for (i = 1; i <= 3; i++) { CONVFMT = "%." i "f"; OFMT = "%." i + 1 "g"; s = s (x "") " "; print x } print s }'
--- stdout
3.1
3.14
3.142
3.1 3.14 3.142 
