# A lone regex pattern as the main rule is a line filter: the lines it
# does not match are passed over in the input buffer, and every count and
# value must be as if each had been read: NR, FNR, $0, NF and RT after
# them, RS and IGNORECASE changed in the action, getline, next and
# nextfile, the debugger and the profiler.

=== skipped lines at the end of each file: NR, FNR, $0, NF and RT in ENDFILE and END
--- args
-f prog.awk a.txt b.txt
--- file prog.awk
/x/ { print FILENAME, FNR, NR ": " $0 }
ENDFILE { print "endfile", FILENAME, FNR, NR, $0, NF, "[" RT "]" }
END { print "end", NR, FNR, $0, NF, "[" RT "]" }
--- file a.txt
x1
b c
d e f
--- file b.txt
g
x2 y
h i
j k l m
--- stdout
a.txt 1 1: x1
endfile a.txt 3 3 d e f 3 [
]
b.txt 2 5: x2 y
endfile b.txt 4 7 j k l m 4 [
]
end 7 4 j k l m 4 [
]

=== a skipped last line without a newline is $0 in END with an empty RT
--- args
-f prog.awk a.txt
--- file prog.awk
/x/ { n++ }
END { print n, NR, FNR, $0, NF, "[" RT "]" }
--- file a.txt -n
x
y z
last line
--- stdout
1 3 3 last line 2 []

=== a file of skipped lines only, and an empty file after it
--- args
'/x/ { print "match" } ENDFILE { print FILENAME, FNR, $0 } END { print NR, $0, NF }' a.txt empty.txt
--- file a.txt
a
b
c d
--- file empty.txt -n
--- stdout
a.txt 3 c d
empty.txt 0 c d
3 c d 2

=== a changed $0 stays until the next record read; skipped lines replace it
--- args
'/x/ { $0 = "changed"; $3 = "z" } END { print NR, $0, NF }' a.txt
--- file a.txt
1 x
2
3 y
--- stdout
3 3 y 2

=== RS changed inside the action applies from the next record
--- args
'/x|c/ { print NR ": [" $0 "] [" RT "]"; RS = ";" } END { print NR, "[" $0 "]", "[" RT "]" }' a.txt
--- file a.txt
a
x
b;c
d;e
f
--- stdout
2: [x] [
]
4: [c
d] [;]
5 [e
f
] []

=== RT after skipped lines is their newline after RS became a newline
--- args
'BEGIN { RS = ";" } /x/ { RS = "\n" } END { print NR, "[" $0 "]", "[" RT "]" }' a.txt
--- file a.txt
a;x;b
c
d
--- stdout
5 [d] [
]

=== RT after skipped lines is their newline after the action assigned RT
--- args
'/y/ { RT = "set" } END { print NR, "[" $0 "]", "[" RT "]" }' a.txt
--- file a.txt
a
y
b
--- stdout
3 [b] [
]

=== getline and getline var inside the action read the records after the match
--- args
'/x/ { getline; print "getline", NR, FNR, $0; getline v; print "var", NR, FNR, v, $0 } END { print NR, $0 }' a.txt
--- file a.txt
a
x1
b
c
d x2
e
f
g
--- stdout
getline 3 3 b
var 4 4 c b
getline 6 6 e
var 7 7 f e
8 g

=== next and nextfile in the action
--- args
'/x/ { print FILENAME, FNR, $0; if (FNR > 2) nextfile; next } ENDFILE { print "endfile", FILENAME, FNR, $0 } END { print NR, $0 }' a.txt b.txt
--- file a.txt
a
x1
b
x2
c
--- file b.txt
x3
d
--- stdout
a.txt 2 x1
a.txt 4 x2
endfile a.txt 4 x2
b.txt 1 x3
endfile b.txt 2 d
6 d

=== IGNORECASE set in the action applies to the next records
--- args
'/ab/ { print NR, $0; IGNORECASE = !IGNORECASE } END { print NR }' a.txt
--- file a.txt
AB
ab
xAB
Ab
ab
aB
zz
--- stdout
2 ab
3 xAB
5 ab
6 aB
7

=== a pattern that matches the empty text matches every line
--- args
'/\B/ { b++ } END { print b, NR }' a.txt
--- file a.txt

a

b c
--- stdout
2 4

=== alone, patterns matching the empty text count every line
--- args
-f prog.awk a.txt
--- file prog.awk
/(x|)y*/ { n++; s = s "[" $0 "]" } END { print n, NR, s }
--- file a.txt

a


b c
--- stdout
5 5 [][a][][][b c]

=== anchors match at each line's start and end
--- args
'/^a|b$/ { print NR ": " $0 } END { print NR }' a.txt
--- file a.txt
ab
ba
xa
b
a
cb
c
--- stdout
1: ab
4: b
5: a
6: cb
7

=== anchored patterns alone
--- args
-f prog.awk a.txt
--- file prog.awk
/b$/ { print "end b", NR }
--- file a.txt
ab
ba
xa b
cb
--- stdout
end b 1
end b 3
end b 4

=== word boundaries at line starts and ends
--- args
'/\<ab|cd\>|\yef\y/ { print NR ": " $0 }' a.txt
--- file a.txt
ab
xab
cd
cdx
ef
x ef y
xefy
--- stdout
1: ab
3: cd
5: ef
6: x ef y

=== NUL bytes and stray UTF-8 bytes in records
--- env
LC_ALL=C.UTF-8
--- args
-f prog.awk
--- file prog.awk
BEGIN {
	printf "a\0x\nnothing\n\377\376x\n\303\nplain\n\0\n\303x\304\n" > "data"
	close("data")
	ARGV[1] = "data"; ARGC = 2
}
/x/ { s = $0; gsub(/\0/, "<NUL>", s); gsub(/[^ -~]/, "?", s); print NR, length($0), s }
END { print NR, length($0) }
--- stdout
1 3 a<NUL>x
3 3 ??x
7 3 ?x?
7 3

=== stray bytes with a byte pattern in the C locale
--- args
-f prog.awk
--- file prog.awk
BEGIN {
	printf "a\0x\n\377\n\377\376x\n\303\n" > "data"
	close("data")
	ARGV[1] = "data"; ARGC = 2
}
/\377|\0/ { print NR, length($0) }
END { print NR, length($0) }
--- stdout
1 3
2 1
3 3
4 1

=== lines across many refills of a small input buffer
--- env
AWKBUFSIZE=16
--- args
'/x/ { print NR, FNR, $1 } END { print NR, $0, NF }' a.txt a.txt
--- file a.txt
line 1
line 2 x
line 3
line 4
line 5 is a little longer than the others
x line 6
line 7
line 8
line 9
line 10
--- stdout
2 2 line
6 6 x
12 2 line
16 6 x
20 line 10 2

=== records longer than the input buffer
--- env
AWKBUFSIZE=4
--- args
'/x/ { print NR, length($0) } END { print NR, $0 }' a.txt
--- file a.txt
a long line without the letter
another long line with an x in it
short
yet another long line, the last one
--- stdout
2 33
4 yet another long line, the last one

=== paragraph mode and a regular-expression RS read every record
--- args
'BEGIN { RS = "" } /x/ { print NR ": " $0 } END { print NR, $0 }' a.txt
--- file a.txt
a
x

b

c x
d
--- stdout
1: a
x
3: c x
d
3 c x
d

=== a regular-expression RS reads every record
--- args
'/x/ { print NR ": " $0 } END { print NR, $0 }' RS='\n+' a.txt
--- file a.txt
a
x

b


c x
d
--- stdout
2: x
4: c x
5 d

=== traditional mode: the same records and counts, RT untouched
--- args
--traditional '/x/ { print NR ": " $0 } END { print NR, FNR, $0, NF, "[" RT "]" }' a.txt
--- file a.txt
a
x1
b
c d
--- stdout
2: x1
4 4 c d 2 []

=== without the DFA the same records and counts
--- env
TESK_NO_DFA=
--- args
'/fo+ba[rz]|^x/ { print NR ": " $0 } END { print NR, $0 }' a.txt
--- file a.txt
a
foobar
fooo baz
x
foooobaz
y z
--- stdout
2: foobar
4: x
5: foooobaz
6 y z

=== under the debugger every record reaches the pattern
--- args
-D -f prog.awk a.txt
--- file prog.awk
/x/ { n++; print NR ": " $0 }
END { print n, NR, $0 }
--- file a.txt
a
x1
b
x2
c
--- stdin
break 1
run
c
c
c
c
c
quit
--- stdout
--- stdout
Breakpoint 1 set at file `prog.awk', line 1
Starting program: 
Stopping in Rule ...
Breakpoint 1, main() at `prog.awk':1
1       /x/ { n++; print NR ": " $0 }
Breakpoint 1, main() at `prog.awk':1
1       /x/ { n++; print NR ": " $0 }
2: x1
Breakpoint 1, main() at `prog.awk':1
1       /x/ { n++; print NR ": " $0 }
Breakpoint 1, main() at `prog.awk':1
1       /x/ { n++; print NR ": " $0 }
4: x2
Breakpoint 1, main() at `prog.awk':1
1       /x/ { n++; print NR ": " $0 }
2 5 c
Program exited normally with exit value: 0

=== the profile counts every pattern test
--- args
-p- -f prog.awk a.txt
--- file prog.awk
/x/ { n++ }
END { print n, NR, $0 }
--- file a.txt
a
x1
b
x2
c
d
e
x3
f
g
--- stdout re
3 10 g
	# tesk profile, created [^\n]*

	\# Rule\(s\)

    10  /x/ \{ \# 3
     3  	n\+\+
	\}

	\# END block\(s\)

	END \{
     1  	print n, NR, \$0
	\}


