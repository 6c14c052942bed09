=== an input file that cannot be opened names the last line that ran, a plain store
--- args
-f prog.awk in.txt nosuchfile
--- file prog.awk
{
	print
	n = 1
}
--- file in.txt
x
y
--- stdout
x
y
--- stderr
tesk: prog.awk:3: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== the last line that ran is a loop's condition that ended it
--- args
-f prog.awk in.txt nosuchfile
--- file prog.awk
{
	for (i = 0;
	     i < 2; i++)
		n++
}
--- file in.txt
x
--- stderr
tesk: prog.awk:3: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== the last line that ran is an if's condition that was false
--- args
-f prog.awk in.txt nosuchfile
--- file prog.awk
{
	n = 1
	if (n == 2)
		n = 3
}
--- file in.txt
x
--- stderr
tesk: prog.awk:3: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== the last line that ran is a pattern that did not match
--- args
-f prog.awk in.txt nosuchfile
--- file prog.awk
{ n = 1 }

$1 == "no" {
	print
}
--- file in.txt
x
--- stderr
tesk: prog.awk:3: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== the last line that ran is the end of a function that fell off its end
--- args
-f prog.awk in.txt adir
--- file prog.awk
function f() {
	n++
}
{
	f()
}
END {
	print n
}
--- file in.txt
x
--- file adir/keep
--- stdout
1
--- stderr
tesk: prog.awk:5: warning: command line argument `adir' is a directory: skipped

=== the last line of BEGIN is named when the first input file cannot be opened
--- args
-f prog.awk nosuchfile
--- file prog.awk
BEGIN {
	x = 1
	while (x < 3)
		x++
}
{ print }
--- stderr
tesk: prog.awk:3: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== the last line of an ENDFILE rule is named by the next file's failure
--- args
-f prog.awk in.txt nosuchfile
--- file prog.awk
{ n++ }
ENDFILE {
	m = n
	e = 1
}
--- file in.txt
x
--- stderr
tesk: prog.awk:4: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2
