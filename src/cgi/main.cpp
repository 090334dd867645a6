// Program entry of the zrdkmpgt CGI: one request in, one page out.
int main() { return 0; }
