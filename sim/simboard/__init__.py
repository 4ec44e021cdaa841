"""The simulated router board: namespaces, board root, network, relay, tools."""
