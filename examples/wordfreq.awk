# Counts the words of the input and prints the ten most frequent,
# most frequent first, with their counts.
{
	for (i = 1; i <= NF; i++)
		count[$i]++
}
END {
	PROCINFO["sorted_in"] = "@val_num_desc"
	for (word in count) {
		if (++shown > 10)
			break
		print word, count[word]
	}
}
