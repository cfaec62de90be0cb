// Private to platform/net, included after every host and standard header of a file: the host's
// headers define macros under several of the layer's names; this removes them, so the names that
// follow are the layer's own. No include guard: each file includes it once, at that point.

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
