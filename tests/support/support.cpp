// Anchors the test-support library; helpers live in the headers beside it.
