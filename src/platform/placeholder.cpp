// Placeholder until the platform layer is built.
