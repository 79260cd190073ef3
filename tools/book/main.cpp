// Placeholder until the book tool lands.
int main() { return 0; }
