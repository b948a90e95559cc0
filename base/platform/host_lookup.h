// Where host names are looked up (socket.h: connect_tcp resolves the host it is given).
#pragma once

namespace kolvameno::platform {

// Holds host name look-ups to the sources the C library carries itself: the hosts file and
// DNS (/etc/hosts and the name servers of /etc/resolv.conf). A program linked statically with
// glibc calls this before its first look-up: glibc would otherwise load the shared module of
// any other source the machine's /etc/nsswitch.conf names (mDNS, systemd-resolved, LDAP),
// which runs only with the very glibc version the program was built with and may fail or
// crash with any other. Does nothing on Windows and with other C libraries.
void hold_host_lookup_to_built_in_sources();

}  // namespace kolvameno::platform
