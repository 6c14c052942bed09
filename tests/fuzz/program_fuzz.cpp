/*
 * program_fuzz.cpp: fuzz target of whole runs. Input: one byte of
 * options (bit 0 --lint, bit 1 --posix, bit 2 --traditional, bit 3
 * --re-interval, bit 4 --non-decimal-data, bit 5 -b, bit 6 the C locale
 * instead of C.UTF-8, bit 7 --lint=fatal), the program text up to the
 * first NUL byte, then the standard input of the run.
 *
 * Each run is the real tesk (its main, built here as tesk_main) in a
 * forked child, so that exit statuses, fatal errors and the state a run
 * leaves behind never reach the fuzzer. The child always runs in sandbox
 * mode: fuzzed programs neither start commands nor write files. Limits:
 * one second of real time (SIGALRM ends the child) and 256 MB of live
 * heap. The coverage counters that the child filled are copied back to
 * the fuzzer through a shared mapping before the child exits, so the
 * fuzzer is guided by what the run did. A finding is a sanitizer report
 * or a signal other than the time limit's (an internal error aborts, see
 * internal_error.cpp); the child's standard error is then shown and the
 * fuzzer aborts on that input.
 */
#include <sanitizer/allocator_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int tesk_main(int argc, char **argv);

extern "C" {
/* The bounds of the inline coverage counters of this program. */
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
}

namespace {

enum : int { EXIT_SANITIZER = 86, EXIT_HEAP_LIMIT = 87 };
constexpr size_t HEAP_LIMIT = 256u << 20;
constexpr long TIME_LIMIT_USEC = 1000000;

uint8_t *shared_counters;	/* the child's counters, read back by the parent */
int child_stderr = -1;		/* a memory file that holds the child's standard error */

size_t counter_count()
{
	return __start___sancov_cntrs != nullptr ? (size_t) (__stop___sancov_cntrs - __start___sancov_cntrs) : 0;
}

void prepare()
{
	if (shared_counters == nullptr && counter_count() > 0) {
		void *p = mmap(nullptr, counter_count(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
		if (p == MAP_FAILED) {
			std::perror("program fuzz: mmap");
			std::abort();
		}
		shared_counters = static_cast<uint8_t *>(p);
	}
	if (child_stderr == -1)
		child_stderr = memfd_create("tesk-fuzz-stderr", 0);
	if (child_stderr == -1) {
		std::perror("program fuzz: memfd_create");
		std::abort();
	}
}

/* ------------------------------------------------------ in the child */

void share_coverage()
{
	if (shared_counters != nullptr)
		std::memcpy(shared_counters, __start___sancov_cntrs, counter_count());
}

/* Every normal end of the child comes here: tesk's exit statuses are no finding. */
[[noreturn]] void child_exit()
{
	share_coverage();
	_exit(0);
}

void sanitizer_died()
{
	_exit(EXIT_SANITIZER);
}

void heap_watch(const volatile void *, size_t)
{
	if (__sanitizer_get_current_allocated_bytes() > HEAP_LIMIT) {
		share_coverage();
		_exit(EXIT_HEAP_LIMIT);
	}
}

void heap_free(const volatile void *)
{
}

std::vector<std::string> command_line(uint8_t options, const std::string &program)
{
	std::vector<std::string> args = {"tesk", "--sandbox"};
	if ((options & 0x80) != 0)
		args.push_back("--lint=fatal");
	else if ((options & 0x01) != 0)
		args.push_back("--lint");
	if ((options & 0x02) != 0)
		args.push_back("--posix");
	if ((options & 0x04) != 0)
		args.push_back("--traditional");
	if ((options & 0x08) != 0)
		args.push_back("--re-interval");
	if ((options & 0x10) != 0)
		args.push_back("--non-decimal-data");
	if ((options & 0x20) != 0)
		args.push_back("-b");
	args.push_back("--");
	args.push_back(program);
	return args;
}

/* The fuzzer's handlers stay with the fuzzer: in the child these signals end it. */
void default_signals()
{
	for (int sig : {SIGALRM, SIGABRT, SIGILL, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGXFSZ})
		std::signal(sig, SIG_DFL);
}

[[noreturn]] void run_child(uint8_t options, const std::string &program, int input_fd)
{
	default_signals();
	__sanitizer_set_death_callback(sanitizer_died);
	__sanitizer_install_malloc_and_free_hooks(heap_watch, heap_free);
	std::atexit(child_exit);
	itimerval limit = {};
	limit.it_value.tv_sec = TIME_LIMIT_USEC / 1000000;
	limit.it_value.tv_usec = TIME_LIMIT_USEC % 1000000;
	setitimer(ITIMER_REAL, &limit, nullptr);

	int null_fd = open("/dev/null", O_WRONLY);
	dup2(input_fd, 0);
	dup2(null_fd, 1);
	dup2(child_stderr, 2);
	close(input_fd);
	close(null_fd);
	setenv("LC_ALL", (options & 0x40) != 0 ? "C" : "C.UTF-8", 1);
	unsetenv("POSIXLY_CORRECT");
	unsetenv("TIDYMEM");

	std::vector<std::string> args = command_line(options, program);
	std::vector<char *> argv;
	for (std::string &a : args)
		argv.push_back(a.data());
	argv.push_back(nullptr);
	tesk_main((int) args.size(), argv.data());
	child_exit();
}

/* ----------------------------------------------------- in the parent */

/* Standard input of the run: a pipe filled before the fork (the input is short). */
int input_pipe(const uint8_t *data, size_t size)
{
	int ends[2];
	if (pipe(ends) != 0) {
		std::perror("program fuzz: pipe");
		std::abort();
	}
	size_t done = 0;
	while (done < size) {
		ssize_t n = write(ends[1], data + done, size - done);
		if (n <= 0)
			break;
		done += (size_t) n;
	}
	close(ends[1]);
	return ends[0];
}

std::string child_diagnostics()
{
	std::string text;
	off_t size = lseek(child_stderr, 0, SEEK_END);
	if (size <= 0)
		return text;
	text.resize((size_t) size);
	ssize_t n = pread(child_stderr, text.data(), text.size(), 0);
	text.resize(n > 0 ? (size_t) n : 0);
	return text;
}

/* The child's counters join the fuzzer's, as if the run had been in-process. */
void merge_coverage()
{
	if (shared_counters == nullptr)
		return;
	uint8_t *mine = __start___sancov_cntrs;
	for (size_t i = 0; i < counter_count(); i++)
		mine[i] = std::max(mine[i], shared_counters[i]);
}

[[noreturn]] void finding(const char *what, int value)
{
	std::string text = child_diagnostics();
	size_t shown = std::min(text.size(), (size_t) 8000);
	(void) !write(STDERR_FILENO, text.data() + text.size() - shown, shown);
	char line[128];
	int n = std::snprintf(line, sizeof(line), "program fuzz: the run ended with %s %d\n", what, value);
	(void) !write(STDERR_FILENO, line, (size_t) n);
	std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	const uint8_t *rest = data + 1;
	size_t rest_len = size - 1;
	const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(rest, 0, rest_len));
	std::string program(reinterpret_cast<const char *>(rest), nul != nullptr ? (size_t) (nul - rest) : rest_len);
	const uint8_t *input = nul != nullptr ? nul + 1 : rest + rest_len;

	prepare();
	/* The child writes at the offset it shares with this descriptor. */
	if (ftruncate(child_stderr, 0) != 0 || lseek(child_stderr, 0, SEEK_SET) != 0)
		std::abort();
	if (shared_counters != nullptr)
		std::memset(shared_counters, 0, counter_count());
	int input_fd = input_pipe(input, (size_t) (rest + rest_len - input));
	pid_t pid = fork();
	if (pid == 0)
		run_child(data[0], program, input_fd);
	close(input_fd);
	if (pid < 0) {
		std::perror("program fuzz: fork");
		std::abort();
	}
	int status = 0;
	while (waitpid(pid, &status, 0) == -1 && errno == EINTR)
		continue;
	merge_coverage();
	if (WIFSIGNALED(status) && WTERMSIG(status) != SIGALRM)
		finding("signal", WTERMSIG(status));
	if (WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SANITIZER)
		finding("a sanitizer report, status", EXIT_SANITIZER);
	if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != EXIT_HEAP_LIMIT)
		finding("status", WEXITSTATUS(status));
	return 0;
}
