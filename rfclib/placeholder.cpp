// Placeholder until the stand-in library is built.
