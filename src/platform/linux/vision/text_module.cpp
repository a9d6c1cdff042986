#include "platform/linux/vision_module.h"

#include "platform/linux/tesseract_text_recognizer.h"

extern "C" {

plomvex::TextRecognizer* plomvexCreateTextRecognizer()
{
    return new plomvex::TesseractTextRecognizer();
}
}
