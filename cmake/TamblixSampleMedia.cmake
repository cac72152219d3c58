# The sample media the package ships under share/tamblix/media (the game's
# generated pictures, sounds and music, and the default font image), gathered
# in the build tree in ${TAMBLIX_MEDIA_DIR} for the examples built in-tree.
set(TAMBLIX_MEDIA_DIR ${PROJECT_BINARY_DIR}/sample-media)
