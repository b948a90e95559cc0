// Placeholder until the simulated SAP system is built.
int main() { return 0; }
