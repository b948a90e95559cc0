/* process_floor: a static program that only exits; the cost of starting a process at all. */
int main(void) { return 0; }
