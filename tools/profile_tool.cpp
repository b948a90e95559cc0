// Placeholder until the profile tool is built.
int main() { return 0; }
