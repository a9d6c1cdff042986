#pragma once

namespace plomvex::image_reader {

// Makes the toolkit load every image plugin of the accepted formats, with the libraries
// they bring, so nothing needs to be opened once the filter is in place.
void loadImagePlugins();

// Opens the kernel's count of the reader's memory, for the peak each reply tells: before
// the filter is entered.
void openMemoryCounts();

// Answers the program's requests on `socket` one after another until the program closes
// it (or stays silent for the idle time): each request's picture is decoded and scaled,
// and only the reply and the scaled pixels go back. Returns the exit status.
int servePictures(int socket);

} // namespace plomvex::image_reader
