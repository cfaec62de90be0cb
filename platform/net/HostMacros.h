// The host's headers define macros under several of the socket layer's names; this removes them, so
// the names that follow are the layer's own. Winsock.h includes it; files of platform/net include it
// again after their host and standard headers. No include guard, on purpose.

#undef SOL_SOCKET
#undef SO_BROADCAST
#undef SO_SNDBUF
#undef SO_RCVBUF
#undef AF_INET
#undef AF_IPX
#undef AF_UNSPEC
#undef SOCK_DGRAM
#undef SOCK_STREAM
#undef IPPROTO_UDP
#undef INADDR_ANY
#undef INADDR_NONE
#undef INADDR_BROADCAST
#undef INADDR_LOOPBACK
#undef FIONBIO
#undef FD_SETSIZE
#undef htons
#undef ntohs
#undef htonl
#undef ntohl
