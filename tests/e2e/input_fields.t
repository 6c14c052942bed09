# Fields: the default FS, one character, FS "", -F, FIELDWIDTHS, NF
# assignment and the rebuilding of $0, fields beyond NF, bad field numbers.
=== default FS skips leading and trailing blanks
--- args
'{ print NF; for (i = 1; i <= NF; i++) print "[" $i "]" }'
--- stdin
  a 	 b  
--- stdout
2
[a]
[b]
=== one-character FS keeps empty fields
--- args
-F, '{ print NF ":" $2 ":" $4 ":" }'
--- stdin
a,,b,
--- stdout
4:::
=== a single | is a character, not an expression
--- args
-F'|' '{ print $2 }'
--- stdin
a|b
--- stdout
b
=== -Ft is a tab in traditional mode and the letter t otherwise
--- args
--traditional -Ft '{ print $2 }'
--- stdin
a b	c
--- stdout
c
=== -Ft outside traditional mode
--- args
-Ft '{ print $2 }'
--- stdin
atb
--- stdout
b
=== a single backslash FS splits on backslashes
--- args
-F'\\' '{ print $2 }'
--- stdin
a\b\c
--- stdout
b
=== FS "" gives one field per character
--- args
'BEGIN { FS = "" } { print NF, $1, $3 }'
--- stdin
abc
--- stdout
3 a c
=== FS change applies from the next record; $0 = $0 resplits
--- args
'{ FS = ":"; print $1; $0 = $0; print $1 }'
--- stdin
a:b c
d:e f
--- stdout
a:b
a
d
d
=== reading past NF changes nothing
--- args
'{ x = $(NF + 2); print NF; print }'
--- stdin
a b c
--- stdout
3
a b c
=== assigning beyond NF extends the record with OFS
--- args
'BEGIN { OFS = "-" } { $7 = "g"; print NF; print }'
--- stdin
a b c
--- stdout
7
a-b-c----g
=== changing OFS alone keeps $0; assigning a field rebuilds it
--- args
'{ OFS = ":"; print; $1 = $1; print }'
--- stdin
a b  c
--- stdout
a b  c
a:b:c
=== NF assignment truncates and empties
--- args
'{ NF = 2; print; NF = 0; print "[" $0 "]" }'
--- stdin
a b c d e
--- stdout
a b
[]
=== a number stored in a field prints as its text
--- args
'{ $2 = 3.0; print; print $2 + 1 }'
--- stdin
a b c
--- stdout
a 3 c
4
=== FIELDWIDTHS cuts fixed widths
--- args
'BEGIN { FIELDWIDTHS = "2 3" } { print NF, $1, $2 }'
--- stdin
abcdefg
abc
--- stdout
2 ab cde
2 ab c
=== FIELDWIDTHS then FS again restores FS splitting
--- args
'BEGIN { FIELDWIDTHS = "1 1"; print PROCINFO["FS"]; FS = " "; print PROCINFO["FS"] } { print $2 }'
--- stdin
ab cd
--- stdout
FIELDWIDTHS
FS
cd
=== FIELDWIDTHS "2 -3" is fatal
--- args
'BEGIN { FIELDWIDTHS = "2 -3" }'
--- stderr
tesk: cmd. line:1: fatal: invalid FIELDWIDTHS value, near `-3'
--- status
2
=== FIELDWIDTHS "2 x" is fatal
--- args
'BEGIN { FIELDWIDTHS = "2 x" }'
--- stderr
tesk: cmd. line:1: fatal: invalid FIELDWIDTHS value, near `x'
--- status
2
=== FIELDWIDTHS "0" is fatal
--- args
'BEGIN { FIELDWIDTHS = "0" }'
--- stderr
tesk: cmd. line:1: fatal: invalid FIELDWIDTHS value, near `0'
--- status
2
=== FIELDWIDTHS "2147483648" is fatal
--- args
'BEGIN { FIELDWIDTHS = "2147483648" }'
--- stderr
tesk: cmd. line:1: fatal: invalid FIELDWIDTHS value, near `2147483648'
--- status
2
=== FIELDWIDTHS "3:2" is fatal
--- args
'BEGIN { FIELDWIDTHS = "3:2" }'
--- stderr
tesk: cmd. line:1: fatal: invalid FIELDWIDTHS value, near `3:2'
--- status
2
=== a negative field number is fatal
--- args
'{ print $(-1) }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: attempt to access field -1
--- status
2
=== NF set negative is fatal
--- args
'{ NF = -1 }'
--- stdin
a
--- stderr
tesk: cmd. line:1: (FILENAME=- FNR=1) fatal: NF set to negative value
--- status
2
=== a long record is split whole
--- args
'{ print NF, $NF }'
--- stdin
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b
--- stdout
2 b
=== reading a huge field number is empty; assigning it is fatal
--- args
'{ x = $(2^40); print NF "[" x "]"; $(2^40) = 1 }'
--- stdin
a
--- stdout
1[]
--- stderr re
tesk: cmd\. line:1: \(FILENAME=- FNR=1\) fatal: grow_fields_arr: fields_arr: can't allocate \d+ bytes of memory \(Cannot allocate memory\)
--- status
2
