// Defines a single global integer with zero as its value.
int partAnchor = 0;
