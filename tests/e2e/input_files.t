# The ARGV walk: files, var=value operands, standard input, BEGINFILE and
# ENDFILE with FILENAME, FNR and ERRNO, directories and unreadable files,
# and the special file names for input.
=== files in order with FNR and NR
--- file a
1
2
--- file b
3
--- args
'{ print FILENAME, FNR, NR }' a b
--- stdout
a 1 1
a 2 2
b 1 3
=== an assignment operand applies when the walk reaches it
--- file a
x
--- args
'{ print v, $0 } END { print v }' v=1 a v=2
--- stdout
1 x
2
=== an assignment alone still reads standard input
--- args
'{ print v, $0 }' v=7
--- stdin
in
--- stdout
7 in
=== standard input as "-", and FILENAME
--- args
'{ print FILENAME ":" $0 }' -
--- stdin
s
--- stdout
-:s
=== empty and deleted ARGV elements are skipped; added ones are read
--- file a
A
--- file b
B
--- args
'BEGIN { ARGV[1] = ""; ARGV[ARGC++] = "b" } { print }' a
--- stdout
B
=== BEGINFILE and ENDFILE around each file
--- file a
1
--- file b
2
3
--- args
'BEGINFILE { print "begin", FILENAME, FNR } { n++ } ENDFILE { print "end", FILENAME, FNR } END { print n }' a b
--- stdout
begin a 0
end a 1
begin b 0
end b 2
3
=== a directory operand is skipped with a warning
--- file a
x
--- args
'{ print }' . a
--- stdout
x
--- stderr
tesk: warning: command line argument `.' is a directory: skipped
=== a directory is fatal in traditional mode
--- args
--traditional '{ print }' .
--- stderr
tesk: fatal: cannot open file `.' for reading (Is a directory)
--- status
2
=== an unreadable file is fatal after its BEGINFILE rules
--- args
'BEGINFILE { print "bf", (ERRNO != "") } { print }' nosuch
--- stdout
bf 1
--- stderr
tesk: cmd. line:1: fatal: cannot open file `nosuch' for reading (No such file or directory)
--- status
2
=== nextfile in BEGINFILE skips an unreadable file without ENDFILE
--- file a
x
--- args
'BEGINFILE { if (ERRNO != "") nextfile } { print } ENDFILE { print "end", FILENAME }' nosuch a
--- stdout
x
end a
=== nextfile in a rule runs ENDFILE and goes on with the next file
--- file a
1
2
--- file b
3
--- args
'{ print; nextfile } ENDFILE { print "end", FILENAME }' a b
--- stdout
1
end a
3
end b
=== /dev/stdin reads standard input
--- args
'{ print "got", $0 }' /dev/stdin
--- stdin
z
--- stdout
got z
=== /dev/fd/0 reads standard input; a closed descriptor is a file name
--- args
'{ print } END { print (getline x < "/dev/fd/9") }' /dev/fd/0
--- stdin
q
--- stdout
q
-1
=== exit in BEGIN runs END and gives the status
--- args
'BEGIN { exit 3 } END { print "end" }'
--- stdout
end
--- status
3
=== exit inside END stops it
--- args
'END { print 1; exit 4; print 2 }'
--- stdout
1
--- status
4
=== next leaves a function called from a rule
--- args
'function f() { next } { f(); print "no" } END { print NR }'
--- stdin
a
b
--- stdout
2
=== exit in BEGINFILE runs END
--- file a
1
--- args
'BEGINFILE { exit 2 } { print } END { print "end", NR }' a
--- stdout
end 0
--- status
2
=== exit in ENDFILE runs END
--- file a
1
--- args
'{ print } ENDFILE { exit 5 } END { print "end" }' a a
--- stdout
1
end
--- status
5
=== exit in a function called from a rule runs END
--- args
'function f() { exit 1 } { f(); print "no" } END { print "end" }'
--- stdin
x
--- stdout
end
--- status
1
