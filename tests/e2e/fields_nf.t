# Fields past NF, NF assignment and the record counters: a missing field
# is the empty string; raising NF makes fields that later assignments
# keep; NF, field numbers and NR/FNR from NaN, huge or fractional values.
=== a field past NF compares as the empty string, not as 0
--- args
'{ print ($2 == 0), ($2 < 0), ($2 == ""), ($2 < 1), length($2), $2 + 0; x = $2; print (x == 0), (x == ""); print (u == 0), (u == "") }'
--- stdin
a
--- stdout
0 1 1 1 0 0
0 1
1 1

=== a missing field keeps its answer once a later field is assigned
--- args
'{ a = ($3 == 0); $5 = "e"; print a, ($3 == 0), ($3 == ""), ($9 == 0), NF }'
--- stdin
a
--- stdout
0 0 1 0 5

=== a field past NF in BEGIN and END is the empty string
--- args
'BEGIN { print ($1 == 0), ($1 == "") } END { print ($4 == 0), ($4 == ""), $1 }'
--- stdin
x y
--- stdout
0 1
0 1 x

=== fields made by raising NF are empty strings and count as fields
--- args
'{ NF = 3; print ($3 == 0), ($3 == ""), NF; print $0 "|" }'
--- stdin
a
--- stdout
0 1 3
a  |

=== assigning a field inside a raised NF keeps NF
--- args
'{ NF = 3; $2 = "x"; print $0 "|"; print NF }'
--- stdin
a
--- stdout
a x |
3

=== every way of assigning a field inside a raised NF keeps NF
--- args
'{ $0 = "a"; NF = 3; $2 = $2; print NF, $0 "|"; $0 = "a"; NF = 3; $2++; print NF, $0 "|"; $0 = "a"; NF = 3; sub(/^/, "x", $2); print NF, $0 "|"; $0 = "a"; NF = 4; $3 = "c"; print NF, $0 "|" }'
--- stdin
a
--- stdout
3 a  |
3 a 1 |
3 a x |
4 a  c |

=== assigning past a raised NF raises it to that field
--- args
'BEGIN { OFS = "-" } { NF = 3; $5 = "e"; print NF, $0 }'
--- stdin
a
--- stdout
5-a----e

=== lowering NF drops fields for good; raising it again adds empty ones
--- args
'{ NF = 2; NF = 4; print NF, $0 "|", ($3 == "") }'
--- stdin
a b c d
--- stdout
4 a b  | 1

=== NF set by the debugger on a record not yet split keeps its fields
--- args
-Dcmds.txt -f prog.awk in.txt
--- file prog.awk
{ print; print NF }
--- file in.txt
a b c
--- file cmds.txt
break 1
run
set NF = 2
continue
--- stdout re
(?s).*NF = 2\na b\n2\n.*

=== NF truncates a fraction toward zero
--- args
'{ NF = 2.7; print NF, $0; NF = -0.5; print NF, $0 "|" }'
--- stdin
a b c
--- stdout
2.7 a b
-0.5 |

=== NF set to NaN in a rule is a fatal error
--- args
'{ NF = "+nan"; print "not reached" }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: NF set to out-of-range value nan
--- status
2

=== NF set to NaN in BEGIN is a fatal error
--- args
'BEGIN { NF = log(-1); print NF }'
--- stderr
tesk: cmd. line:1: warning: log: received negative argument -1
tesk: cmd. line:1: fatal: NF set to out-of-range value -nan
--- status
2

=== NF beyond the 32-bit range is a fatal error
--- args
'{ NF = 2^31 }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: NF set to out-of-range value 2.14748e+09
--- status
2

=== NF of 1e300 is a fatal error
--- args
'BEGIN { NF = 1e300 }'
--- stderr
tesk: cmd. line:1: fatal: NF set to out-of-range value 1e+300
--- status
2

=== NF negative or minus infinity is the negative-NF error
--- args
'{ NF = "-inf" }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: NF set to negative value
--- status
2

=== a NaN field number is a fatal error
--- args
'{ print $("+nan") }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: attempt to access field -1
--- status
2

=== a huge field number reads as empty and changes nothing
--- args
'{ print "[" $(2^53) "]", "[" $1e300 "]", "[" $("+inf") "]", NF; print }'
--- stdin
a b
--- stdout
[] [] [] 2
a b

=== NR and FNR count past 2^31 exactly
--- args
'BEGIN { NR = 2147483647; FNR = 4294967295 } { print NR, FNR } END { print NR, FNR }'
--- stdin
a
b
--- stdout
2147483648 4294967296
2147483649 4294967297
2147483649 4294967297

=== NR and FNR hold any exact count
--- args
'BEGIN { NR = 2^53 - 1; print NR; NR = -2^53; print NR }'
--- stdout
9007199254740991
-9007199254740992

=== NR set to a negative value counts on from it
--- args
'BEGIN { NR = -5; print NR } { print NR }'
--- stdin
a
b
--- stdout
-5
-4
-3

=== NR set to a fraction is truncated toward zero
--- args
'BEGIN { NR = 2.5; print NR; FNR = -2.5; print FNR } { print NR, FNR }'
--- stdin
a
--- stdout
2
-2
3 -1

=== NR set in a rule counts on from the new value
--- args
'NR == 2 { NR = 10 } { print NR, FNR }'
--- stdin
a
b
c
--- stdout
1 1
10 2
11 3

=== NR beyond an exact count is a fatal error
--- args
'BEGIN { NR = 1e300 }'
--- stderr
tesk: cmd. line:1: fatal: NR set to out-of-range value 1e+300
--- status
2

=== FNR set to NaN is a fatal error
--- args
'{ FNR = "+nan" }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: FNR set to out-of-range value nan
--- status
2

=== NaN and infinite operands of srand and the bit functions are defined
--- args
'BEGIN { srand("+nan"); print srand(); print and("-nan", 7), or("+inf", 1), xor("-inf", 3), lshift(1, "+nan"), rshift(8, 2^40), compl("+nan") }'
--- stdout
0
0 1 3 1 8 4294967295

=== NaN BINMODE, read time-out and ARGC are taken as 0
--- args
'BEGIN { nan = "+nan" + 0; BINMODE = nan; PROCINFO["-", "READ_TIMEOUT"] = nan; getline line; print line; ARGC = nan } { print "main", $0 }'
--- stdin
a
b
--- stdout
a
main b

=== exit with an infinite value exits 0
--- args
'{ exit "-inf" }'
--- stdin
a
