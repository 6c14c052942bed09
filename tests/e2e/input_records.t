# Records: RS newline, one character, paragraph mode, RT, AWKBUFSIZE
# boundaries and read time-outs.
=== a last line without newline is a record with RT empty
--- args
'{ print $0 "|" (RT == "\n") }'
--- stdin -n
a
b
--- stdout
a|1
b|0
=== RS of one character
--- args
'BEGIN { RS = ";" } { print NR ":" $0 ":" RT }'
--- stdin -n
x;y;;z
--- stdout
1:x:;
2:y:;
3::;
4:z:
=== paragraph mode skips leading blank lines and keeps the newline runs in RT
--- args
'BEGIN { RS = "" } { print NR ": " $1 "," $2 " RT=" (RT == "\n\n\n") (RT == "\n") }'
--- stdin


a b
c


d
e
--- stdout
1: a,b RT=10
2: d,e RT=01
=== paragraph mode with a one-character FS also splits on newlines
--- args
'BEGIN { RS = ""; FS = ":" } { print NF; print $2 }'
--- stdin
a:b
c
--- stdout
3
b
=== paragraph mode, last paragraph split by a read boundary
--- env
AWKBUFSIZE=2
--- args
'BEGIN { FS = "\n"; RS = "" } { print NR ": [" $0 "] RT=[" RT "]" }'
--- stdin -n
a
b
--- stdout
1: [a
b] RT=[]
=== paragraph mode, read in small pieces
--- env
AWKBUFSIZE=3
--- args
'BEGIN { FS = "\n"; RS = "" } { print "[" $0 "]" (RT == "\n\n") (RT == "\n\n\n") (RT == "\n") }'
--- stdin
one
two

three


four
--- stdout
[one
two]100
[three]010
[four]001
=== small buffers give the same records
--- env
AWKBUFSIZE=1
--- args
'{ n += NF } END { print NR, n }'
--- stdin
a b
c d e

f
--- stdout
4 6
=== RS change takes effect at the next record
--- args
'NR == 1 { RS = ";" } { print $0 }'
--- stdin -n
a;b
c;d
--- stdout
a;b
c
d
=== RT follows each change of RS between the scanners
--- args
'NR == 1 { RS = "x+" } NR == 2 { RS = "\n" } NR == 3 { RS = ";" } NR == 4 { RS = "\n" } { print NR ":" $0 ":" (RT == "\n" ? "nl" : RT) }'
--- stdin
a
bxxc
d;e
f
--- stdout
1:a:nl
2:b:xx
3:c:nl
4:d:;
5:e:nl
6:f:nl
=== a PROCINFO read time-out makes getline fail with ERRNO set
--- args
'BEGIN { c = "sleep 1; echo late"; PROCINFO[c, "READ_TIMEOUT"] = 100; print (c | getline x); print (ERRNO != ""); print (c | getline x) }'
--- stdout
-1
1
0
=== TESK_READ_TIMEOUT gives the default time-out
--- env
TESK_READ_TIMEOUT=100
--- args
'BEGIN { print ("sleep 1; echo late" | getline x) }'
--- stdout
-1
