// Placeholder until the simulated SAP system is built.
