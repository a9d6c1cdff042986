#pragma once

#include "imagereader/picture_decoder.h"

namespace plomvex::image_reader {

// Makes the toolkit load every image plugin of the accepted formats, with the libraries
// they bring, so nothing needs to be opened once the filter is in place.
void loadImagePlugins();

// Opens the kernel's count of the reader's memory, for the peak each reply tells: before
// the filter is entered. Returns the descriptor written to reset the peak, -1 when none.
int openMemoryCounts();

// Answers the program's requests on `socket` one after another until the program closes
// it (or stays silent for the idle time): each request's picture is decoded and scaled,
// and only the reply and the scaled pixels go back. Returns the exit status.
int servePictures(int socket);

// Answers each request on `socket` with the refusal `why` and reads none of the pictures:
// the reader of a system whose kernel would not let it enter its filter.
int refusePictures(int socket, Refusal why);

} // namespace plomvex::image_reader
