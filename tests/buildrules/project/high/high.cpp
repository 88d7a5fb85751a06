// Returns the constant 2; it takes no input and needs no header.
int high() {
    return 2;
}
