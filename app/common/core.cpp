// Anchor of the application core library; the procedures live in their own files.
