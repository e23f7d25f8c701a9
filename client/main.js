// Entry point of the client bundle.
