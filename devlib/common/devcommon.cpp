// Anchor of the shared device-library code; the layers live in their own files.
