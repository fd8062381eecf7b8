#include "clsSendMail.h"
