// Defines one global integer that starts at zero, nothing else.
int partAnchor = 0;
