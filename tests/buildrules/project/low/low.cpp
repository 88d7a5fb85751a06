// Returns the constant 1; it takes no input and needs no header.
int low() {
    return 1;
}
