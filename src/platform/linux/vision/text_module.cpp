#include "platform/linux/vision/vision_module.h"

#include "platform/linux/vision/tesseract_text_recognizer.h"

extern "C" {

plomvex::TextRecognizer* plomvexCreateTextRecognizer()
{
    return new plomvex::TesseractTextRecognizer();
}
}
