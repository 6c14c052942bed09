# getline in every form: plain, into a variable, from a file, from a
# command, with the NR, FNR, NF and $0 effects, and its misuse.
=== plain getline reads the next record into $0 with NR
--- args
'NR == 1 { getline; print NR, $0, NF }'
--- stdin
a
b c
--- stdout
2 b c 2
=== plain getline var keeps $0 and counts NR
--- args
'NR == 1 { getline v; print NR, $0, v }'
--- stdin
a
b
--- stdout
2 a b
=== getline at the end of the last file answers 0
--- args
'{ r = getline; print r, $0 }'
--- stdin
only
--- stdout
0 only
=== getline in BEGIN opens the input and runs BEGINFILE first
--- file a
1
2
--- args
'BEGIN { while ((getline line) > 0) n++; print n, NR } BEGINFILE { print "bf", FILENAME } ENDFILE { print "ef" } { print "main" } END { print "end" }' a
--- stdout
bf a
ef
2 2
end
=== getline var < file leaves NR, FNR, NF and $0 alone
--- file f
x y z
--- args
'{ getline v < "f"; print NR, FNR, NF, $0, v }'
--- stdin
a b
--- stdout
1 1 2 a b x y z
=== getline < file into $0 sets NF, not NR
--- file f
x y z
--- args
'BEGIN { getline < "f"; print NF, $2, NR }'
--- stdout
3 y 0
=== a file that does not exist gives -1 and ERRNO
--- args
'BEGIN { print (getline x < "nosuch"); print ERRNO }'
--- stdout
-1
No such file or directory
=== a file at its end gives 0 until closed, then is read again
--- file f
one
--- args
'BEGIN { f = "f"; print (getline x < f), x; print (getline x < f); close(f); print (getline y < f), y }'
--- stdout
1 one
0
1 one
=== a directory given to getline is -1
--- args
'BEGIN { print (getline x < ".") }'
--- stdout
-1
=== cmd | getline reads the command's output; close gives its status
--- args
'BEGIN { c = "echo a; echo b; exit 3"; while ((c | getline l) > 0) print "got", l; print close(c) }'
--- stdout
got a
got b
768
=== cmd | getline into $0 splits it
--- args
'BEGIN { "echo p q r" | getline; print NF, $3 }'
--- stdout
3 r
=== a finished command is reaped without waiting for other children
--- args
'BEGIN { c1 = "echo one"; c1 | getline a; c1 | getline b; print "x" | "cat > /dev/null"; c2 = "echo two"; c2 | getline x; c2 | getline y; print a, x; print close(c1), close(c2) }'
--- stdout
one two
0 0
=== getline < file into $0 in BEGINFILE is fatal
--- file a
1
--- args
'BEGINFILE { getline < "a" }' a
--- stderr
tesk: cmd. line:1: fatal: `getline' invalid inside `BEGINFILE' rule
--- status
2
=== close of a name never opened answers -1
--- args
'BEGIN { print close("nothing"); print ERRNO }'
--- stdout
-1
close of redirection that was never opened

=== getline var from a file keeps empty lines
--- args
'BEGIN { while ((getline line < "data") > 0) printf "[%s]", line; print "" }'
--- file data
a

b
--- stdout
[a][][b]
