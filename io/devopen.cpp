/*
 * devopen.cpp: turns a file name and an open mode into a descriptor.
 * The one place where names are interpreted: "-" and /dev/stdin,
 * /dev/stdout, /dev/stderr, /dev/fd/N name open descriptors, and the
 * /inet names open TCP or UDP connections as client or server.
 */
#include "io/io.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Opening runs from devopen, which translates the mode with str2mode and then tries the special
// names before an ordinary open. A network name passes through network_open, which splits it and
// repeats socketopen until a connection succeeds or the attempts run out; socketopen pairs local
// and remote addresses and hands each usable pair to try_candidate. Failure travels back as -1
// with errno describing the attempt, so cleanup on the way saves and restores errno. Malformed
// network names end in fatal instead.
int str2mode(const char *mode)
{
	// A 'b' directly after the first letter is skipped, so "rb+" is judged by its '+' just as "r+"
	// is.
	const char *second = mode[1] == 'b' ? mode + 2 : mode + 1;
	int ret;
	switch (mode[0]) {
	case 'r':
		ret = (*second == '+' || *second == 'w') ? O_RDWR : O_RDONLY;
		break;
	case 'w':
		ret = (*second == '+' || *second == 'r') ? O_RDWR : O_WRONLY;
		ret |= O_CREAT | O_TRUNC;
		break;
	case 'a':
		ret = (*second == '+' ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT;
		break;
	default:
		cant_happen();
	}
	return ret;
}

// The closing slash is part of each prefix, so "/inet4/" cannot match "/inet/". Either output
// pointer may be null when the caller wants only the yes or no, and both stay untouched when
// nothing matches.
bool inetfile(const char *str, size_t *prefix_len, int *family)
{
	static const struct {
		const char *prefix;
		size_t len;
		int family;
	} prefixes[] = {
		{"/inet/", 6, AF_UNSPEC},
		{"/inet4/", 7, AF_INET},
		{"/inet6/", 7, AF_INET6},
	};
	for (const auto &p : prefixes) {
		if (strncmp(str, p.prefix, p.len) == 0) {
			if (prefix_len != nullptr)
				*prefix_len = p.len;
			if (family != nullptr)
				*family = p.family;
			return true;
		}
	}
	return false;
}

/* One socket of a remote candidate bound to the local one, connected
 * (a client) or given its peer (a server); -1 on failure. */
static int try_candidate(const addrinfo *local, const addrinfo *remote, int type, bool server)
{
	int fd = socket(remote->ai_family, remote->ai_socktype, remote->ai_protocol);
	if (fd < 0)
		return -1;
	if (type == SOCK_STREAM) {
		int on = 1;
		// Lingering is on with 30 seconds, so closing a connection with unsent data may wait that
		// long for delivery.
		struct linger linger = {1, 30};
		setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
		setsockopt(fd, SOL_SOCKET, SO_LINGER, &linger, sizeof(linger));
	}
	// Without a local address there is nothing to bind, and the system picks the port when
	// connecting.
	bool ok = local->ai_addr == nullptr || bind(fd, local->ai_addr, local->ai_addrlen) == 0;
	if (ok && server && type == SOCK_STREAM) {
		// A TCP server blocks here for one client. The listening socket is then closed, whether
		// accept worked or not, and the caller gets the connection itself.
		int client = listen(fd, 1) == 0 ? accept(fd, nullptr, nullptr) : -1;
		int saved = errno;
		close(fd);
		errno = saved;
		return client;
	}
	if (ok && server) {
		char byte;
		sockaddr_storage peer;
		socklen_t peer_len = sizeof(peer);
		// Peeking blocks until a datagram arrives and learns its sender but leaves the data
		// queued, so the first real read still gets it. Connecting to that sender then lets plain
		// reads and writes work on the socket.
		ok = recvfrom(fd, &byte, 1, MSG_PEEK, reinterpret_cast<sockaddr *>(&peer), &peer_len) >= 0;
		if (ok && peer_len > 0)
			ok = connect(fd, reinterpret_cast<sockaddr *>(&peer), peer_len) == 0;
	} else if (ok)
		ok = connect(fd, remote->ai_addr, remote->ai_addrlen) == 0;
	if (ok)
		return fd;
	int saved = errno;
	close(fd);
	errno = saved;
	return -1;
}

int socketopen(int family, int type, const char *localpname, const char *remotepname, const char *remotehostname)
{
	// Host "0" selects the server role; the lookup below then gets a null host, which with
	// AI_PASSIVE yields the wildcard address.
	bool server = strcmp(remotehostname, "0") == 0;
	addrinfo hints = {};
	hints.ai_flags = AI_PASSIVE | AI_ADDRCONFIG;
	hints.ai_family = family;
	hints.ai_socktype = type;

	addrinfo *local0 = nullptr;
	// The hints double as a local entry with a null address and no successor: if looking up port
	// "0" fails, the loop still runs once and binds nothing.
	const addrinfo *local = &hints;
	if (getaddrinfo(nullptr, localpname, &hints, &local0) != 0) {
		if (strcmp(localpname, "0") != 0)
			fatal(_("local port %s invalid in `/inet'"), localpname);
		local0 = nullptr;
	} else
		local = local0;

	int fd = -1;
	for (; local != nullptr && fd == -1; local = local->ai_next) {
		addrinfo *remote0;
		if (getaddrinfo(server ? nullptr : remotehostname, remotepname, &hints, &remote0) != 0) {
			if (local0 != nullptr)
				freeaddrinfo(local0);
			fatal(_("remote host and port information (%s, %s) invalid"), remotehostname, remotepname);
		}
		/* A local address of another family cannot be bound; skipping it
		 * keeps the error of a real attempt for the caller. */
		for (const addrinfo *remote = remote0; remote != nullptr && fd == -1; remote = remote->ai_next)
			if (local->ai_addr == nullptr || local->ai_family == remote->ai_family)
				fd = try_candidate(local, remote, type, server);
		int saved = errno;
		freeaddrinfo(remote0);
		errno = saved;
	}
	int saved = errno;
	if (local0 != nullptr)
		freeaddrinfo(local0);
	errno = saved;
	return fd;
}

/* The attempt count and the pause between attempts, read once. */
static void retry_settings(unsigned long *attempts, long *pause_usec)
{
	static bool read_env;
	static unsigned long env_attempts = 20;
	static long env_pause = 1000;
	if (!read_env) {
		read_env = true;
		const char *cp = getenv("TESK_SOCK_RETRIES");
		// Requiring a leading digit keeps out "-1", which strtoul would turn into a huge count.
		// Zero is ignored too, because the caller decrements before testing and would wrap around.
		if (cp != nullptr && *cp >= '0' && *cp <= '9') {
			unsigned long n = strtoul(cp, nullptr, 10);
			if (n != 0)
				env_attempts = n;
		}
		cp = getenv("TESK_MSEC_SLEEP");
		if (cp != nullptr) {
			char *end;
			long ms = strtol(cp, &end, 10);
			if (end != cp && ms >= 0)
				env_pause = ms * 1000;
		}
	}
	*attempts = env_attempts;
	*pause_usec = env_pause;
}

/* Parses and opens a network name; -1 with the connection's errno. */
static int network_open(const char *name, size_t prefix_len, int family)
{
	// For "/inet/tcp/0/host/80" the prefix length is 6, leaving "tcp/0/host/80"; the copy below is
	// cut into local port "0", host "host" and remote port "80".
	const char *proto = name + prefix_len;
	int type;
	if (strncmp(proto, "tcp/", 4) == 0)
		type = SOCK_STREAM;
	else if (strncmp(proto, "udp/", 4) == 0)
		type = SOCK_DGRAM;
	else
		fatal(_("no (known) protocol supplied in special filename `%s'"), name);

	/* Cut a copy of the name into its three parts. */
	size_t len = strlen(proto + 4);
	char *parts;
	emalloc(parts, char *, len + 1, "devopen");
	memcpy(parts, proto + 4, len + 1);
	char *localp = parts;
	char *host = strchr(localp, '/');
	if (host == localp || *localp == '\0')
		fatal(_("special file name `%s' is incomplete"), name);
	char *port = nullptr;
	if (host != nullptr) {
		*host++ = '\0';
		port = strchr(host, '/');
	}
	if (host == nullptr || *host == '\0' || port == host)
		fatal(_("must supply a remote hostname to `/inet'"));
	if (port != nullptr)
		*port++ = '\0';
	if (port == nullptr || *port == '\0')
		fatal(_("must supply a remote port to `/inet'"));

	unsigned long attempts;
	long pause_usec;
	retry_settings(&attempts, &pause_usec);
	int fd;
	for (;;) {
		fd = socketopen(family, type, localp, port, host);
		// The count drops only after a failure, so a setting of 1 means a single try with no
		// pause.
		if (fd != -1 || --attempts == 0)
			break;
		int saved = errno;
		// An interrupted or refused sleep ends the retries, and the errno of the failed connection
		// is kept for the caller.
		bool slept = usleep(pause_usec) == 0;
		errno = saved;
		if (!slept)
			break;
	}
	efree(parts);
	return fd;
}

/* /dev/stdin, /dev/stdout, /dev/stderr and /dev/fd/N; -1 for another name. */
static int dev_descriptor(const char *cp, int flag)
{
	// Only the access bits matter here: "w" also carries create and truncate flags. A read-write
	// mode matches none of the three standard names.
	int access = flag & O_ACCMODE;
	if (strcmp(cp, "stdin") == 0)
		return access == O_RDONLY ? fileno(stdin) : -1;
	if (strcmp(cp, "stdout") == 0)
		return access == O_WRONLY ? fileno(stdout) : -1;
	if (strcmp(cp, "stderr") == 0)
		return access == O_WRONLY ? fileno(stderr) : -1;
	if (strncmp(cp, "fd/", 3) != 0)
		return -1;
	cp += 3;
	if (*cp == '\0')
		return -1;
	long n = 0;
	for (; *cp >= '0' && *cp <= '9'; cp++) {
		n = n * 10 + (*cp - '0');
		// Checking after each digit stops a long number before it can overflow or be cut down to
		// some other descriptor.
		if (n > INT32_MAX)
			return -1;
	}
	struct stat sb;
	// Trailing characters, as in "fd/3x", are refused, and fstat confirms that the descriptor is
	// open. The number itself is returned, not a duplicate, so closing it closes the original.
	if (*cp != '\0' || fstat(static_cast<int>(n), &sb) != 0)
		return -1;
	return static_cast<int>(n);
}

int devopen(const char *name, const char *mode)
{
	// This comes before the mode is looked at, so "-" gives standard input even for writing.
	if (strcmp(name, "-") == 0)
		return fileno(stdin);
	int flag = str2mode(mode);
	int openfd = -1;
	if (!do_traditional()) {
		openfd = os_devopen(name, flag);
		if (openfd != -1) {
			os_close_on_exec(openfd, name, "file", "");
			return openfd;
		}
		size_t prefix_len;
		int family;
		if (strncmp(name, "/dev/", 5) == 0) {
			openfd = dev_descriptor(name + 5, flag);
			if (openfd != -1)
				return openfd;
		} else if (inetfile(name, &prefix_len, &family)) {
			/* A failed connection is reported, never opened as a file. */
			openfd = network_open(name, prefix_len, family);
			if (openfd == -1)
				return -1;
		}
	}
	// Names under /dev/ that dev_descriptor declined also arrive here and are opened as ordinary
	// paths.
	if (openfd == -1)
		openfd = open(name, flag, 0666);
	// The three standard descriptors must stay inheritable for child processes, so only higher
	// ones are marked close-on-exec; the test also skips a failed open.
	if (openfd > fileno(stderr))
		os_close_on_exec(openfd, name, "file", "");
	return openfd;
}
