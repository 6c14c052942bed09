/*
 * platform_test.cpp: the platform helpers: the program name, path tests,
 * the input buffer size under AWKBUFSIZE (each case in a child process,
 * since the variable is read once per run), close-on-exec, the directory
 * test and numeric environment values.
 */
#include "core/awk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(TeskName, LastPathComponent)
{
	EXPECT_STREQ(tesk_name("/usr/bin/prog"), "prog");
	EXPECT_STREQ(tesk_name("prog"), "prog");
	// Nothing follows the last slash, so the name is empty rather than "dir".
	EXPECT_STREQ(tesk_name("dir/"), "");
	EXPECT_STREQ(tesk_name("./a/b"), "b");
}

TEST(Paths, SlashTests)
{
	EXPECT_TRUE(ispath("a/b"));
	EXPECT_FALSE(ispath("ab"));
	EXPECT_TRUE(isdirpunct('/'));
	EXPECT_FALSE(isdirpunct('\\'));
}

/* A file of the given size in the test's temporary directory. */
std::string make_file(const char *name, size_t size)
{
	std::string path = testing::TempDir() + name;
	// O_TRUNC matters because the callers rely on the exact size, and a longer file left by an
	// earlier run would change it.
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	std::string chunk(size, 'x');
	if (size > 0 && write(fd, chunk.data(), size) != (ssize_t) size)
		ADD_FAILURE() << "short write";
	close(fd);
	return path;
}

/* Runs optimal_bufsize on the file in a child with AWKBUFSIZE set (or unset), exiting 0 when it answers want. */
[[noreturn]] void check_bufsize(const char *env, const std::string &path, size_t want)
{
	// The variable is removed explicitly when unset is wanted, as the child inherits whatever
	// environment the test was started with.
	if (env != nullptr)
		setenv("AWKBUFSIZE", env, 1);
	else
		unsetenv("AWKBUFSIZE");
	int fd = open(path.c_str(), O_RDONLY);
	struct stat st;
	size_t got = optimal_bufsize(fd, &st);
	// The exit status carries the verdict, since the parent cannot see the child's variables.
	std::exit(got == want ? 0 : 1);
}

TEST(OptimalBufsizeDeathTest, Sizes)
{
	std::string small = make_file("small", 100);
	std::string empty = make_file("empty", 0);
	std::string big = make_file("big", 100000);
	struct stat st;
	ASSERT_EQ(stat(big.c_str(), &st), 0);
	// Without a variable the answer is the smaller of file size and block size, and the block size
	// for an empty file. With 4096-byte blocks that gives 100 for small, 4096 for empty and 4096
	// for big.
	const size_t block = st.st_blksize > 0 ? st.st_blksize : 1024;
	const size_t big_want = 100000 < block ? 100000 : block;

	EXPECT_EXIT(check_bufsize(nullptr, small, 100), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(check_bufsize(nullptr, empty, block), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(check_bufsize(nullptr, big, big_want), testing::ExitedWithCode(0), "");
	// "exact" takes the whole file size even beyond a block, and a positive number wins over a
	// smaller file; "0" and other words count as unset, hence 100 again.
	EXPECT_EXIT(check_bufsize("exact", big, 100000), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(check_bufsize("4096", small, 4096), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(check_bufsize("0", small, 100), testing::ExitedWithCode(0), "");
	EXPECT_EXIT(check_bufsize("big", small, 100), testing::ExitedWithCode(0), "");
}

TEST(OptimalBufsizeDeathTest, LaterCallsKeepTheEnvironmentSize)
{
	std::string small = make_file("small2", 10);
	// Both calls must run in one process for the remembered size to show. The second still answers
	// 512, though st reports a file of 10 bytes.
	auto twice = [&] {
		setenv("AWKBUFSIZE", "512", 1);
		int fd = open(small.c_str(), O_RDONLY);
		struct stat st;
		optimal_bufsize(fd, &st);
		std::exit(optimal_bufsize(fd, &st) == 512 && st.st_size == 10 ? 0 : 1);
	};
	EXPECT_EXIT(twice(), testing::ExitedWithCode(0), "");
}

TEST(OptimalBufsizeDeathTest, BadDescriptorIsFatal)
{
	struct stat st;
	EXPECT_EXIT(optimal_bufsize(-1, &st), testing::ExitedWithCode(2), "fatal: can't stat fd -1");
}

TEST(CloseOnExec, LeavesStandardDescriptorsAlone)
{
	// Compared with its earlier state rather than with zero, since descriptor 2 may have been
	// inherited with the flag already set.
	int before = fcntl(2, F_GETFD);
	os_close_on_exec(2, "stderr", "file", "to");
	EXPECT_EQ(fcntl(2, F_GETFD), before);

	int fds[2];
	// pipe leaves close-on-exec clear, so finding the flag afterwards is the work of the call.
	ASSERT_EQ(pipe(fds), 0);
	os_close_on_exec(fds[0], "p", "pipe", "from");
	EXPECT_NE(fcntl(fds[0], F_GETFD) & FD_CLOEXEC, 0);
	close(fds[0]);
	close(fds[1]);
}

TEST(FileTests, Directory)
{
	int dir = open(testing::TempDir().c_str(), O_RDONLY);
	ASSERT_GE(dir, 0);
	EXPECT_TRUE(os_isdir(dir));
	close(dir);
	int fd = open(make_file("plain", 1).c_str(), O_RDONLY);
	EXPECT_FALSE(os_isdir(fd));
	close(fd);
	// A descriptor that cannot be examined is answered as no directory, not as a fatal error.
	EXPECT_FALSE(os_isdir(-1));
}

TEST(Environment, LeadingDigits)
{
	const struct {
		const char *value;
		long want;
	} cases[] = {{"42", 42}, {"42abc", 42}, {"abc", -1}, {"", -1}, {" 7", -1}, {"0", 0}};
	// A value has to start with a digit: "42abc" gives 42, but " 7" gives -1 because leading
	// blanks are not skipped as strtol would. An unset variable gives -1 too.
	for (const auto &c : cases) {
		setenv("TESK_TEST_NUMBER", c.value, 1);
		EXPECT_EQ(getenv_long("TESK_TEST_NUMBER"), c.want) << c.value;
	}
	unsetenv("TESK_TEST_NUMBER");
	EXPECT_EQ(getenv_long("TESK_TEST_NUMBER"), -1);
}

TEST(Estrdup, CopiesLengthBytes)
{
	// Only 3 of the 6 bytes are copied and a terminator is added; the caller frees the result.
	char *s = estrdup("abcdef", 3);
	EXPECT_STREQ(s, "abc");
	free(s);
}

} // namespace
