// Placeholder entry of the tray program until the shell is built.
int main() { return 0; }
