=== an input file that cannot be opened before any rule ran has no program position
--- args
-f prog.awk nosuchfile
--- file prog.awk
{ print }



--- stderr
tesk: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== an input file that cannot be opened after a rule ran names the last line that ran
--- args
-f prog.awk in.txt nosuchfile
--- file prog.awk
{
	n++
	print

}

--- file in.txt
x
--- stdout
x
--- stderr
tesk: prog.awk:3: fatal: cannot open file `nosuchfile' for reading (No such file or directory)
--- status
2

=== NF set negative by an assignment names its line
--- args
-f prog.awk
--- file prog.awk
BEGIN {
	NF = -1
	x = 1
}
--- stderr
tesk: prog.awk:2: fatal: NF set to negative value
--- status
2

=== NF set negative by getline names its line
--- args
-f prog.awk
--- file prog.awk
BEGIN {
	$0 = "a"
	getline NF < "neg"
	x = 1
}
--- file neg
-1
--- stderr
tesk: prog.awk:3: fatal: NF set to negative value
--- status
2

=== NF set negative as a for-in variable names the for line
--- args
-f prog.awk
--- file prog.awk
BEGIN {
	a[-1]
	for (NF in a)
		x = 1
	y = 2
}
--- stderr
tesk: prog.awk:3: fatal: NF set to negative value
--- status
2

=== assignment used in conditional context names the condition's line
--- args
--lint=invalid -f prog.awk
--- file prog.awk
BEGIN {
	while (a = 0)
		x = 1
	if (b = 0)
		y = 1
	do
		c = 1
	while (d = 0)
	for (; e = 0; )
		f = 1
	g = (h = 0) ? 1 : 2

}
--- stderr
tesk: prog.awk:2: warning: assignment used in conditional context
tesk: prog.awk:4: warning: assignment used in conditional context
tesk: prog.awk:8: warning: assignment used in conditional context
tesk: prog.awk:9: warning: assignment used in conditional context
tesk: prog.awk:11: warning: assignment used in conditional context

=== lint at run time: a statement without effect and the implicit $0 of length name their line
--- args
--lint -f prog.awk
--- file prog.awk
BEGIN {
	x
	n = length

}
--- stderr
tesk: prog.awk:3: warning: call of `length' without parentheses is not portable
tesk: prog.awk:2: warning: reference to uninitialized variable `x'
tesk: prog.awk:2: warning: statement has no effect
tesk: prog.awk:3: warning: reference to uninitialized field `$0'
