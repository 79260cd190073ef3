// Placeholder until the extraction code lands.
int main() { return 0; }
