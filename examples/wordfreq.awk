# Counts the words of the input, case folded and without punctuation,
# and prints the ten most frequent, most frequent first.
{
	gsub(/[^[:alnum:][:space:]]/, "")
	for (i = 1; i <= NF; i++)
		count[tolower($i)]++
}
END {
	PROCINFO["sorted_in"] = "@val_num_desc"
	for (word in count) {
		if (++shown > 10)
			break
		printf "%-10s %d\n", word, count[word]
	}
}
