// Placeholder until the wire protocol is built.
