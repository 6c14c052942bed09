#!/usr/bin/env python3
"""Network special files against servers and clients on 127.0.0.1.

Each case runs tesk with a time limit; Python plays the other end on a
port chosen by the system. Covered: a TCP client read through getline <
and |&, a TCP and a UDP server that wait for their peer, and a refused
connection, which must report the connection's error rather than open a
file of that name.
"""
import argparse, os, socket, subprocess, sys, threading, time

def free_port(kind):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port

def run_tesk(bindir, program, env=None):
    e = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    e.update(env or {})
    return subprocess.Popen([os.path.join(bindir, "tesk"), program], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=e)

def finish(proc, timeout=10):
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        return None, b"timed out", -1
    return out, err, proc.returncode

def tcp_server(lines):
    """A listening socket that sends lines to its first client."""
    srv = socket.socket()
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(10)
    def serve():
        try:
            conn, _ = srv.accept()
            conn.sendall(lines)
            conn.close()
        except OSError:
            pass
        srv.close()
    threading.Thread(target=serve, daemon=True).start()
    return srv.getsockname()[1]

def connect_retrying(port, data, kind=socket.SOCK_STREAM):
    deadline = time.time() + 10
    while time.time() < deadline:
        s = socket.socket(socket.AF_INET, kind)
        try:
            if kind == socket.SOCK_STREAM:
                s.connect(("127.0.0.1", port))
                s.sendall(data)
            else:
                s.sendto(data, ("127.0.0.1", port))
            s.close()
            return True
        except OSError:
            s.close()
            time.sleep(0.05)
    return False

def case_client_getline(bindir):
    port = tcp_server(b"hello\nworld\n")
    p = run_tesk(bindir, 'BEGIN { s = "/inet/tcp/0/127.0.0.1/%d"; while ((getline l < s) > 0) print "got", l }' % port)
    return finish(p), (b"got hello\ngot world\n", b"", 0)

def case_client_coprocess(bindir):
    port = tcp_server(b"one\n")
    p = run_tesk(bindir, 'BEGIN { s = "/inet4/tcp/0/127.0.0.1/%d"; s |& getline l; print l; close(s) }' % port)
    return finish(p), (b"one\n", b"", 0)

def case_tcp_server(bindir):
    port = free_port(socket.SOCK_STREAM)
    p = run_tesk(bindir, 'BEGIN { s = "/inet/tcp/%d/0/0"; s |& getline l; print "server", l; close(s) }' % port)
    threading.Thread(target=connect_retrying, args=(port, b"ping\n"), daemon=True).start()
    return finish(p), (b"server ping\n", b"", 0)

def case_udp_server(bindir):
    port = free_port(socket.SOCK_DGRAM)
    p = run_tesk(bindir, 'BEGIN { s = "/inet/udp/%d/0/0"; s |& getline l; print "udp", l; close(s) }' % port)
    def send():
        # Datagrams sent before tesk binds are lost: send until it prints.
        deadline = time.time() + 10
        while p.poll() is None and time.time() < deadline:
            connect_retrying(port, b"dgram\n", socket.SOCK_DGRAM)
            time.sleep(0.1)
    threading.Thread(target=send, daemon=True).start()
    return finish(p), (b"udp dgram\n", b"", 0)

def case_refused(bindir):
    port = free_port(socket.SOCK_STREAM)
    p = run_tesk(bindir, 'BEGIN { s = "/inet/tcp/0/127.0.0.1/%d"; print (getline l < s); print ERRNO }' % port,
                 {"TESK_SOCK_RETRIES": "2"})
    return finish(p), (b"-1\nConnection refused\n", b"", 0)

CASES = [case_client_getline, case_client_coprocess, case_tcp_server, case_udp_server, case_refused]

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    a = ap.parse_args()
    failed = 0
    for case in CASES:
        got, want = case(a.bin)
        if got != want:
            failed += 1
            print(f"FAIL {case.__name__}: expected {want!r}\n    got {got!r}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
