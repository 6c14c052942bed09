# Input at its edges: files that end without a newline, empty files and
# empty input, under each record scanner. (Binary input, invalid UTF-8
# and a very long line are in input_bad_data.py.)
=== files without a final newline do not run into each other
--- args
'{ print FILENAME, FNR, NR ":" $0 "|" (RT == "\n") }' a b
--- file a -n
1
2
--- file b -n
3
--- stdout
a 1 1:1|1
a 2 2:2|0
b 1 3:3|0

=== a one-character RS at the end of a file without a final terminator
--- args
-v RS=; '{ print NR ":" $0 "|" RT "|" }' a b
--- file a -n
x;y
--- file b -n
z;
--- stdout
1:x|;|
2:y||
3:z|;|

=== paragraph mode and a regex RS keep the last record without a terminator
--- args
'{ print NR ":" $0 "|" length(RT) }' RS= a RS=x+ b
--- file a -n
p1

p2
--- file b -n
uxxvx
--- stdout
1:p1|2
2:p2|0
3:u|2
4:v|1

=== a file of one newline is one empty record
--- args
'{ print NR ":" NF ":" $0 "|" }' a
--- file a

--- stdout
1:0:|

=== an empty file yields no records, but BEGINFILE and ENDFILE run
--- args
'BEGINFILE { print "begin", FILENAME } { print FILENAME, $0 } ENDFILE { print "end", FILENAME, FNR } END { print NR }' empty a empty
--- file empty -n
--- file a
x
--- stdout
begin empty
end empty 0
begin a
a x
end a 1
begin empty
end empty 0
1

=== empty standard input
--- args
'{ print "record" } END { print NR, NF, "[" $0 "]" }'
--- stdout
0 0 []

=== empty input in paragraph mode and with a regex RS
--- args
'{ print "record" } END { print NR }' RS= empty RS=ab empty
--- file empty -n
--- stdout
0

=== only newlines in paragraph mode are no record
--- args
'BEGIN { RS = "" } { print "record" } END { print NR }'
--- stdin



--- stdout
0

=== getline from an empty file answers 0 and leaves the variable alone
--- args
'BEGIN { v = "kept"; print (getline v < "empty"), v; print (getline < "empty"); print NR }'
--- file empty -n
--- stdout
0 kept
0
0
